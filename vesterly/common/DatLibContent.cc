/*
 * Holds one heap payload at a time and frees it on replacement or destruction unless ownership was
 * given up.
 */
#include "common/DatLibContent.h"

DatLibContent::DatLibContent()
    : header_{}, payload_(nullptr), length_(0), ownsPayload_(true) {}

DatLibContent::~DatLibContent() { ResetPayload(); }

// |payload| must not be the owned one already held, which is freed first.
void DatLibContent::SetPayload(char* payload, uint32_t length) {
  ResetPayload();
  payload_ = payload;
  length_ = length;
  ownsPayload_ = true;
}

void DatLibContent::ResetPayload() {
  if (ownsPayload_) delete[] payload_;
  payload_ = nullptr;
  length_ = 0;
}
