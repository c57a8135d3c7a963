#pragma once
// Resources embedded in the binaries at build time (see cmake/embed.cmake): the English catalogue, pictures.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace numbra::platform {

// Called by the generated code of each binary as it loads. A later registration of a name replaces the earlier.
void RegisterResource(const char* name, const unsigned char* data, std::size_t size);

// The bytes of a resource, or nothing when no binary of the process carries it. Names compare without case.
std::optional<std::string_view> FindResource(std::string_view name);

}  // namespace numbra::platform
