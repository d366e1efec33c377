// Loading of the private libraries the program calls through C entry points
// (the comparison library, device libraries): the build of this platform,
// loaded for the rest of the run, and its functions found by name.
#pragma once

#include <memory>
#include <string>

class QLibrary;

namespace ivora {

// The absolute path of this platform's build of a private library of
// `subsystem`: `relative_path` maps the lower-case kernel name ("linux",
// "winnt", "darwin"...) and the pointer size in bytes to the file under the
// subsystem's library folder, and fails for platforms without a build.
std::string platform_library_path(const std::string& subsystem,
                                  std::string (*relative_path)(const std::string& os_name, int pointer_size));

class PlatformLibrary {
public:
    // Loads `path` and never unloads it while the program runs: these
    // libraries keep process-wide state. Fails with OsError holding the
    // loader's own message, which names the file.
    explicit PlatformLibrary(const std::string& path);
    ~PlatformLibrary();
    PlatformLibrary(const PlatformLibrary&) = delete;
    PlatformLibrary& operator=(const PlatformLibrary&) = delete;

    // The function `name`, or nullptr when the library lacks it.
    template <typename Function>
    Function find(const char* name) const {
        return reinterpret_cast<Function>(_find(name));
    }
    // The loader's last message; Qt does not always fill it in for a missing function.
    std::string error() const;
    std::string file_name() const;

private:
    void (*_find(const char* name) const)();

    std::unique_ptr<QLibrary> _library;
};

}  // namespace ivora
