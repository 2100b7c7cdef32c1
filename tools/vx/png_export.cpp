// The picture is drawn by libansilove from the binary screen that export
// already writes (a glyph and an attribute a cell, 160 bytes a row); the PNG
// comes back in memory so that the caller writes it like any other output.
#include "tools/vx/png_export.h"

#include <ansilove.h>

#include <vector>

#include "tools/vx/art.h"

bool export_png(const DesignedScreen& screen, int bits, std::string& png, std::string& error) {
    std::vector<std::string> warnings;
    std::string binary = export_art(screen, ArtFormat::Binary, warnings);
    std::vector<uint8_t> cells(binary.begin(), binary.end());

    struct ansilove_ctx ctx;
    struct ansilove_options options;
    if (ansilove_init(&ctx, &options) != 0) {
        error = "the PNG renderer could not start";
        return false;
    }
    // The renderer reads the cells from ctx.buffer; maplen 0 tells
    // ansilove_clean that nothing was mapped from a file.
    ctx.buffer = cells.data();
    ctx.length = cells.size();
    ctx.maplen = 0;
    options.columns = 80;
    options.font = ANSILOVE_FONT_CP437;
    options.bits = static_cast<uint8_t>(bits);
    options.icecolors = false;
    bool done = ansilove_binary(&ctx, &options) == 0 && ctx.png.buffer != nullptr && ctx.png.length > 0;
    if (done) png.assign(reinterpret_cast<const char*>(ctx.png.buffer), static_cast<size_t>(ctx.png.length));
    else error = std::string("the PNG could not be drawn: ") + ansilove_error(&ctx);
    ctx.buffer = nullptr;
    ansilove_clean(&ctx);
    return done;
}
