// A fresh folder for one test, removed with everything in it when the test
// ends, whether it passes, fails an assertion or throws.
#ifndef KESTA_TESTS_COMMON_TEMP_FOLDER_H
#define KESTA_TESTS_COMMON_TEMP_FOLDER_H

#include <string>

class TempFolder {
public:
    // An empty folder under $TMPDIR (or /tmp) named kesta-<purpose>-XXXXXX;
    // throws std::runtime_error when none can be made.
    explicit TempFolder(const std::string& purpose = "test");
    // Removes the folder and all inside it, folders a test made unreadable or
    // unsearchable included. Links are removed, never followed.
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // path()/name.
    std::string at(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

#endif
