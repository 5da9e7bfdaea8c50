#include "host/module/Module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace kov {

namespace {

// The program's own folder, from the kernel's link to the running file.
std::string programFolder() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return {};
  const std::string program(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

// First the installed folder (KOV_MODULE_FOLDER: the module folder relative to the
// program's, so that an installation under any prefix finds its own), then the program's
// folder itself, where the build tree keeps them. Never the dynamic loader's search path:
// what is opened is always a file beside this kov.
std::vector<std::string> moduleFolders() {
  const std::string folder = programFolder();
  if (folder.empty()) return {};
  return {folder + "/" KOV_MODULE_FOLDER, folder};
}

const ModuleHeader& open(const ModuleName& module) {
  const std::string file = std::string("kov-") + module.name + ".so";
  for (const std::string& folder : moduleFolders()) {
    const std::string path = folder + "/" + file;
    if (access(path.c_str(), F_OK) != 0) continue;
    // Every symbol now: a library missing underneath is reported here, not in mid-run.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
      throw ModuleMissing(std::string(module.what) + " cannot be loaded: " + dlerror() +
                          " (install the Debian package " + module.package + " again)");
    const std::string entryName = std::string("kov_module_") + module.name;
    const auto entry = reinterpret_cast<const void* (*)()>(dlsym(handle, entryName.c_str()));
    if (!entry) throw ModuleMissing(path + " is not a kov module (it has no " + entryName + ")");
    const auto* header = static_cast<const ModuleHeader*>(entry());
    if (std::strcmp(header->version, kModuleVersion) != 0)
      throw ModuleMissing(path + " is from kov " + header->version + ", this is kov " + kModuleVersion +
                          ": install the Debian package " + module.package + " of the same version");
    return *header;
  }
  throw ModuleMissing(std::string(module.what) + " needs the Debian package " + module.package + " (no " + file +
                      " beside this kov)");
}

}  // namespace

const ModuleHeader& moduleEntry(const ModuleName& module) {
  // Each module is opened once; a failure is reported again at every ask.
  static std::mutex mutex;
  static std::map<std::string, const ModuleHeader*> opened;
  const std::lock_guard<std::mutex> lock(mutex);
  auto it = opened.find(module.name);
  if (it == opened.end()) it = opened.emplace(module.name, &open(module)).first;
  return *it->second;
}

}  // namespace kov
