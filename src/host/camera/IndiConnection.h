#pragma once
// The first steps every INDI client of kov takes: to the server of its address, then a wait
// for the device it needs.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include <baseclient.h>

#include "host/camera/IndiCamera.h"

namespace kov {

// What the reasons say of the device: "for the mount" and "indi_simulator_telescope" in
// "no INDI server at H:P for the mount (start one, e.g. indiserver ...)"; "no mount" and
// "no mount named" in "the INDI server at H:P has no mount".
struct IndiDeviceWords {
  std::string forWhom, simulator, none, named;
};

// Connects `client` to the server at `address` (watching only the named device, if any) and
// waits at most `seconds` until `found()` holds with `mutex` held; otherwise disconnects
// and throws std::runtime_error with the reason.
void connectAndFind(INDI::BaseClient& client, const IndiAddress& address, const IndiDeviceWords& words,
                    std::mutex& mutex, std::condition_variable& changed, double seconds,
                    const std::function<bool()>& found);

}  // namespace kov
