#pragma once
// The demo data set: a small data directory whose every picture is drawn by code (shapes and
// block lettering) and whose console files are written by the datakit, so it holds nothing but
// what this project makes.
#include <string>

namespace demo {

// Writes the data set into directory (created when missing); false when a file could not be
// written.
bool write_demo_data(const std::string& directory);

}  // namespace demo
