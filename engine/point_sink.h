#pragma once
// Where the device link's pen events go. The device object implements both operations; they are
// called on the engine's parsing (or processing) thread, never on the caller's.

#include <array>
#include <cstdint>

constexpr int PEN_EVENT_PRESENT = 1;  // down or move; the receiver tells them apart
constexpr int PEN_EVENT_UP = 3;
constexpr int MG_MPP_POINTS_CNT = 4;  // contacts tracked at once, ids 0..3

struct ContactEntry {
    float x = 0;
    float y = 0;
    std::int32_t event = 0;
    std::uint32_t tick = 0;
};

class CPointSink {
public:
    virtual ~CPointSink() = default;
    virtual void OnSinglePoint(float x, float y, int event) = 0;
    virtual void OnMultiPoint(float x, float y, int event, int id) = 0;

protected:
    std::array<ContactEntry, MG_MPP_POINTS_CNT> m_contacts{};  // the last event per contact id
    ContactEntry m_single{};                                   // the last single-pen event
};
