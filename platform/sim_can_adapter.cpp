/*
 * Simulates a CAN adapter in memory. Frames the program writes are recorded in written_ and passed
 * to onWrite, and frames a test injects queue up for read(). Flags model a missing adapter, a bus
 * error and lost frames.
 */
#include "can_adapter.h"

namespace platform {

uint32_t SimCanAdapter::init(uint16_t /*bitTiming*/, int /*messageType*/) {
    // The bit timing and message type are ignored; init only fails when the adapter is not
    // present, and it clears the previous session's error state.
    if (!present_) return kStatusNoAdapter;
    open_ = true;
    gone_ = false;
    busError_ = false;
    lost_ = 0;
    ++initCount_;
    return kStatusOk;
}

uint32_t SimCanAdapter::close() {
    open_ = false;
    gone_ = false;
    received_.clear();
    return kStatusOk;
}

uint32_t SimCanAdapter::read(CanFrame& frame) {
    if (!open_) return kStatusQueueEmpty;
    if (received_.empty()) {
        // Once the queue has drained, a vanished adapter reports empty plus no-adapter on every
        // read, while a bus error is reported once and then cleared.
        if (gone_) return kStatusQueueEmpty | kStatusNoAdapter;
        if (busError_) {
            busError_ = false;
            return kStatusQueueEmpty | kStatusBusError;
        }
        return kStatusQueueEmpty;
    }
    frame = received_.front();
    received_.pop_front();
    return kStatusOk;
}

uint32_t SimCanAdapter::write(const CanFrame& frame) {
    if (!open_ || gone_) return kStatusNoAdapter;
    written_.push_back(frame);
    if (onWrite) onWrite(frame);
    return kStatusOk;
}

void SimCanAdapter::inject(const CanFrame& frame) {
    if (!open_ || gone_) return;
    // A capacity of 0 means no limit; otherwise a frame beyond it is counted in lost_ and dropped.
    if (capacity_ != 0 && received_.size() >= capacity_) {
        ++lost_;
        return;
    }
    received_.push_back(frame);
}

void SimCanAdapter::vanish() {
    gone_ = true;
    present_ = false;
}

}  // namespace platform
