/*
 * Adds copied blocks at the tail and frees them singly or all together, keeping head, tail, cursor
 * and count in step.
 */
#include "records/blob_list.h"

namespace records {

void BlobList::Append(const void* bytes, int32_t size) {
    auto* node = new BlobNode;
    // A negative size counts as 0: the node is added, nothing copied.
    node->size = size > 0 ? size : 0;
    node->data = new uint8_t[size_t(node->size) + 1];
    if (node->size) memcpy(node->data, bytes, size_t(node->size));
    node->prev = tail_;
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count_;
}

void BlobList::Clear() {
    for (BlobNode* n = head_; n;) {
        BlobNode* next = n->next;
        delete[] n->data;
        delete n;
        n = next;
    }
    head_ = tail_ = cursor_ = nullptr;
    count_ = 0;
}

void BlobList::RemoveAtCursor() {
    BlobNode* n = cursor_;
    if (!n) return;
    // Read before the delete; at the list's end it is null.
    BlobNode* after = forward_ ? n->next : n->prev;
    (n->prev ? n->prev->next : head_) = n->next;
    (n->next ? n->next->prev : tail_) = n->prev;
    delete[] n->data;
    delete n;
    --count_;
    cursor_ = after;
}

}  // namespace records
