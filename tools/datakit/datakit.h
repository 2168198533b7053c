#pragma once
// Writers of the file formats the game reads, for the tests and the demo data maker.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

using Bytes = std::vector<uint8_t>;

// Writes bytes to a host path; false on failure.
bool write_file(const std::string& host_path, const Bytes& data);

}  // namespace datakit
