// libFuzzer entry of the geometry: a few closed curves decoded from the
// bytes (geometry_scene.h), laid through the overlap pass in memory and
// judged (scene_check.h).
#include <cstddef>
#include <cstdint>

#include "pass_check.h"
#include "scene_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace discveil::fuzz;
    reportViolations(checkScene(decodeScene(data, size)));
    return 0;
}
