/*
 * Holds one process-wide Environment, built from the process on first read unless
 * setProcessEnvironment installed one earlier; a later install replaces what later reads return.
 */
#include <optional>

#include "platform/environment.h"

namespace platform {
namespace {

std::optional<Environment>& installed() {
    static std::optional<Environment> environment;
    return environment;
}

}  // namespace

const Environment& processEnvironment() {
    std::optional<Environment>& environment = installed();
    if (!environment)
        environment = Environment::fromProcess(nullptr);
    return *environment;
}

void setProcessEnvironment(Environment environment) {
    installed() = std::move(environment);
}

}  // namespace platform
