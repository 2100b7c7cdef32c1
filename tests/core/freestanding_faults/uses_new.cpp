// A core file that allocates with operator new: the freestanding check must refuse it.
struct Block {
    int Value;
};

Block* make_block() { return new Block{1}; }
