// Every shader must build for desktop GL 3.3 and for OpenGL ES 3.0 (phones), checked with the
// reference compiler so that a desktop-only construct fails here rather than on a device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gl/shaders.h"

namespace {
namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string output;
};

Outcome Validate(const fs::path& file) {
    const std::string cmd = "glslangValidator \"" + file.string() + "\" 2>&1";
    Outcome o{-1, {}};
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) o.output += buf;
        o.status = pclose(p);
    }
    return o;
}

class ShaderDialects : public ::testing::TestWithParam<gl_shaders::Dialect> {};

TEST_P(ShaderDialects, EveryProgramCompiles) {
    if (std::system("command -v glslangValidator >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "glslangValidator is not installed (Debian: glslang-tools)";
    const auto dialect = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("cr-shaders-" + std::to_string(getpid()));
    fs::create_directories(dir);
    ASSERT_FALSE(gl_shaders::All().empty());
    for (const auto& p : gl_shaders::All()) {
        for (bool fragment : {false, true}) {
            const fs::path file = dir / (std::string(p.name) + (fragment ? ".frag" : ".vert"));
            std::ofstream(file) << gl_shaders::WithVersionHeader(fragment ? p.fragment : p.vertex, dialect, fragment);
            const Outcome o = Validate(file);
            EXPECT_EQ(o.status, 0) << p.name << (fragment ? " fragment" : " vertex") << ":\n" << o.output;
        }
    }
    fs::remove_all(dir);
}

TEST(ShaderDialects, ValidatorRejectsADesktopOnlyShaderAsEs) {
    if (std::system("command -v glslangValidator >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "glslangValidator is not installed (Debian: glslang-tools)";
    // The check above is only worth something if the ES run really is stricter: a fragment shader
    // without a float precision, legal on desktop, must fail as ES.
    const fs::path file = fs::temp_directory_path() / ("cr-es-check-" + std::to_string(getpid()) + ".frag");
    std::ofstream(file) << "#version 300 es\nout vec4 c;\nvoid main() { c = vec4(gl_FragCoord.x); }\n";
    EXPECT_NE(Validate(file).status, 0);
    fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Both, ShaderDialects,
                         ::testing::Values(gl_shaders::Dialect::Desktop330, gl_shaders::Dialect::Es300),
                         [](const auto& info) {
                             return info.param == gl_shaders::Dialect::Desktop330 ? "Desktop330" : "Es300";
                         });

}  // namespace
