#pragma once
// Parameter events on their way from the thread that makes them to the thread that hands
// them to the host.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace formats {

/// One parameter event for the host: a new value, or the start or end of a user's edit.
struct ParameterEvent {
    enum class Type : uint8_t { kValue, kGestureBegin, kGestureEnd };
    Type type = Type::kValue;
    int32_t index = 0;    ///< parameter index, 0..0xFFFFFF
    float value = 0.0f;   ///< normalised value (kValue only)
};

/// A fixed-size queue with one producing and one consuming thread: no lock, no allocation,
/// no system call on either side, so the consumer may be the audio thread.
///
/// Each event is packed into one 64-bit atomic slot. The producer writes the slot, then
/// publishes it by moving `tail` on with release order; the consumer reads `tail` with
/// acquire order, so the slot's contents are visible once the index is, and frees the slot
/// by moving `head` with release order, which the producer reads with acquire before it
/// writes the slot again. Relaxed order on the indices would let the consumer see an index
/// before the event behind it.
///
/// A full queue refuses the event (`push` answers false): the owner notes that the host
/// must be brought up to date and does so once the queue is drained, so nothing is lost.
template <size_t Capacity>
class ParameterEventQueue {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity is a power of two");

public:
    /// [producer thread] False when the queue is full; the event is then not queued.
    bool push(const ParameterEvent& event)
    {
        const uint32_t t = tail.load(std::memory_order_relaxed);
        if (t - head.load(std::memory_order_acquire) >= Capacity)
            return false;
        slots[t & kMask].store(pack(event), std::memory_order_relaxed);
        tail.store(t + 1, std::memory_order_release);
        return true;
    }

    /// [consumer thread] The oldest event, left in the queue; false when it is empty.
    bool peek(ParameterEvent& event) const
    {
        const uint32_t h = head.load(std::memory_order_relaxed);
        if (h == tail.load(std::memory_order_acquire))
            return false;
        event = unpack(slots[h & kMask].load(std::memory_order_relaxed));
        return true;
    }

    /// [consumer thread] Removes the oldest event; nothing when empty.
    void pop()
    {
        const uint32_t h = head.load(std::memory_order_relaxed);
        if (h != tail.load(std::memory_order_acquire))
            head.store(h + 1, std::memory_order_release);
    }

    /// [consumer thread] True when no event waits.
    bool empty() const
    {
        return head.load(std::memory_order_relaxed) == tail.load(std::memory_order_acquire);
    }

    static constexpr size_t capacity() { return Capacity; }

private:
    static constexpr uint32_t kMask = static_cast<uint32_t>(Capacity - 1);

    static uint64_t pack(const ParameterEvent& event)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &event.value, sizeof(bits));
        const uint32_t low = static_cast<uint32_t>(event.type) | (static_cast<uint32_t>(event.index) & 0xFFFFFFu) << 8;
        return static_cast<uint64_t>(bits) << 32 | low;
    }

    static ParameterEvent unpack(uint64_t word)
    {
        ParameterEvent event;
        const uint32_t low = static_cast<uint32_t>(word);
        const uint32_t bits = static_cast<uint32_t>(word >> 32);
        event.type = static_cast<ParameterEvent::Type>(low & 0xFFu);
        event.index = static_cast<int32_t>(low >> 8);
        std::memcpy(&event.value, &bits, sizeof(bits));
        return event;
    }

    std::array<std::atomic<uint64_t>, Capacity> slots{};
    std::atomic<uint32_t> head{0};
    std::atomic<uint32_t> tail{0};
};

}  // namespace formats
