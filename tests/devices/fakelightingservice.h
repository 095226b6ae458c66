#pragma once
// A lighting service inside the test: devices with the descriptions a test gives, every
// set-LEDs call recorded, and a flag raised if two calls ever overlap. One at a time: the
// test points g_fake at its service.
#include "devices/memorylightingservice.h"

#include <QByteArray>
#include <QVector>

#include <atomic>
#include <vector>

struct lw_lighting_service {
    int unused;
};
struct lw_lighting_device {
    int position;
    QByteArray xml;
};

namespace {

struct FakeCall {
    int device, mode;
    QVector<uint32_t> words;
};

struct FakeService {
    lw_lighting_service service{};
    std::vector<lw_lighting_device> devices;
    QVector<FakeCall> calls;
    int creates = 0;
    std::atomic<int> inCall{0};
    std::atomic<bool> overlapped{false};
};
FakeService* g_fake = nullptr;

lw_lighting_service* fakeCreate() {
    ++g_fake->creates;
    return &g_fake->service;
}
void fakeReference(lw_lighting_service*) {}
int fakeDevices(lw_lighting_service*, lw_lighting_device** out, uint32_t* count) {
    if (!out) {
        *count = uint32_t(g_fake->devices.size());
        return 0;
    }
    for (uint32_t i = 0; i < *count; ++i)
        out[i] = &g_fake->devices[i];
    return 0;
}
int fakeDescribe(lw_lighting_device* d, char** xml) {
    *xml = qstrdup(d->xml.constData());
    return 0;
}
void fakeFree(char* text) {
    delete[] text;
}
int fakeSetLeds(lw_lighting_device* d, int mode, const uint32_t* words, int count) {
    if (g_fake->inCall.fetch_add(1) != 0) g_fake->overlapped = true;
    g_fake->calls.append({d->position, mode, QVector<uint32_t>(words, words + count)});
    g_fake->inCall.fetch_sub(1);
    return 0;
}
const lw_lighting_api kFakeApi = {LW_LIGHTING_ABI, sizeof(lw_lighting_api),
                                  "fake",          fakeCreate,
                                  fakeReference,   fakeReference,
                                  fakeDevices,     fakeDescribe,
                                  fakeFree,        fakeSetLeds,
                                  nullptr};

} // namespace
