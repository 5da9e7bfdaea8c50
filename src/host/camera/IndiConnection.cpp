#include "host/camera/IndiConnection.h"

#include <chrono>
#include <stdexcept>

namespace kov {

void connectAndFind(INDI::BaseClient& client, const IndiAddress& address, const IndiDeviceWords& words,
                    std::mutex& mutex, std::condition_variable& changed, double seconds,
                    const std::function<bool()>& found) {
  const std::string server = address.host + ":" + std::to_string(address.port);
  client.setServer(address.host.c_str(), static_cast<unsigned int>(address.port));
  if (!address.device.empty()) client.watchDevice(address.device.c_str());
  if (!client.connectServer())
    throw std::runtime_error("no INDI server at " + server + words.forWhom + " (start one, e.g. indiserver " +
                             words.simulator + ")");
  std::unique_lock lock(mutex);
  if (changed.wait_for(lock, std::chrono::duration<double>(seconds), found)) return;
  lock.unlock();
  client.disconnectServer();
  throw std::runtime_error("the INDI server at " + server + " has " +
                           (address.device.empty() ? words.none : words.named + " " + address.device));
}

}  // namespace kov
