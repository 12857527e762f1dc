#pragma once

#include <stdexcept>
#include <string>

namespace picture {

// A picture file that cannot be read or decoded. LoadPictureFile raises it; LoadFromFile
// swallows it.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace picture
