#include "can_adapter.h"

namespace platform {

uint32_t SimCanAdapter::init(uint16_t /*bitTiming*/, int /*messageType*/) {
    if (!present_) return kStatusNoAdapter;
    open_ = true;
    ++initCount_;
    return kStatusOk;
}

uint32_t SimCanAdapter::close() {
    open_ = false;
    received_.clear();
    return kStatusOk;
}

uint32_t SimCanAdapter::read(CanFrame& frame) {
    if (!open_ || received_.empty()) return kStatusQueueEmpty;
    frame = received_.front();
    received_.pop_front();
    return kStatusOk;
}

uint32_t SimCanAdapter::write(const CanFrame& frame) {
    if (!open_) return kStatusNoAdapter;
    written_.push_back(frame);
    if (onWrite) onWrite(frame);
    return kStatusOk;
}

void SimCanAdapter::inject(const CanFrame& frame) {
    if (open_) received_.push_back(frame);
}

}  // namespace platform
