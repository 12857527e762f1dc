#include "platform/environment.h"
#include "platform/registry_store.h"

namespace platform {

// The registry stand-in files of this process's environment.
RegistryStore RegistryStore::open(RegistryRoot root) {
    const Environment& environment = processEnvironment();
    return fromFile(root == RegistryRoot::LocalMachine ? environment.localMachineRegistry
                                                       : environment.currentUserRegistry,
                    root);
}

}  // namespace platform
