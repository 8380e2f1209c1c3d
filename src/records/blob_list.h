// BlobList: the game's doubly linked list of owned, copied byte blocks, with a
// cursor and a walking direction. It holds the replay events, the stage's
// parsed commands and the story script's commands.
#pragma once

#include <cstdint>
#include <cstring>

namespace records {

struct BlobNode {
    uint8_t* data = nullptr;  // owned block
    int32_t size = 0;
    BlobNode* next = nullptr;
    BlobNode* prev = nullptr;
};

class BlobList {
public:
    BlobList() = default;
    ~BlobList() { Clear(); }
    BlobList(const BlobList&) = delete;
    BlobList& operator=(const BlobList&) = delete;

    // Copies `size` bytes into a new node after the tail; the cursor stays.
    void Append(const void* bytes, int32_t size);
    // Frees every node; the direction keeps its value.
    void Clear();
    void Rewind() { cursor_ = head_; forward_ = true; }
    void Advance() {
        if (cursor_) cursor_ = forward_ ? cursor_->next : cursor_->prev;
    }
    // Unlinks and frees the cursor's node; the cursor moves on to the node
    // that Advance would have reached.
    void RemoveAtCursor();

    BlobNode* head() const { return head_; }
    BlobNode* tail() const { return tail_; }
    BlobNode* cursor() const { return cursor_; }
    bool forward() const { return forward_; }
    void set_forward(bool f) { forward_ = f; }
    int32_t count() const { return count_; }

private:
    BlobNode* head_ = nullptr;
    BlobNode* tail_ = nullptr;
    BlobNode* cursor_ = nullptr;
    bool forward_ = true;
    int32_t count_ = 0;
};

// Reads a plain value out of a block at a byte offset.
template <typename T>
T BlobGet(const BlobNode* node, int offset) {
    T v;
    memcpy(&v, node->data + offset, sizeof v);
    return v;
}

}  // namespace records
