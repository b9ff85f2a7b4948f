// Every shader must build for desktop GL 3.3 and for OpenGL ES 3.0 (phones), checked with the
// reference compiler so that a desktop-only construct fails here rather than on a device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gl/shaders.h"

namespace {
namespace fs = std::filesystem;

// Writes shader sources to temporary files, runs glslangValidator over them through a shell and
// judges the result by its exit status. The parameterised test does this once per dialect,
// expanding "lit" into its feature combinations and handing the whole batch to one run, whose
// output becomes the failure message. A separate test feeds the validator a shader that must fail
// as ES. Both need glslangValidator on the path and skip without it.
struct Outcome {
    int status;
    std::string output;
};

// Status stays -1 if the pipe cannot be opened; otherwise it is what pclose returns, 0 for a clean
// exit. Stderr is merged into stdout because popen reads just the latter.
Outcome Validate(const std::vector<fs::path>& files) {
    std::string cmd = "glslangValidator";
    for (const auto& f : files) cmd += " \"" + f.string() + "\"";
    cmd += " 2>&1";
    Outcome o{-1, {}};
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) o.output += buf;
        o.status = pclose(p);
    }
    return o;
}
Outcome Validate(const fs::path& file) { return Validate(std::vector<fs::path>{file}); }

// The defines of every build "lit" can get: each surface at each quality.
std::vector<std::pair<std::string, std::string>> LitBuilds() {
    std::vector<std::pair<std::string, std::string>> builds;
    // Five switches give 32 values of bits, times 4 patterns and 5 textures: 640 builds. For
    // example, bits 5 is 1 + 4, so unlit and shadows are on.
    for (int bits = 0; bits < 1 << 5; ++bits)
        for (int pattern = 0; pattern < 4; ++pattern)
            for (int texture = 0; texture < 5; ++texture) {
                gl_shaders::LitFeatures f;
                f.pattern = pattern;
                f.texture = texture;
                f.unlit = bits & 1;
                f.solid = bits & 2;
                f.shadows = bits & 4;
                f.specular = bits & 8;
                f.grain = bits & 16;
                builds.emplace_back("lit-" + std::to_string(bits) + "-" + std::to_string(pattern) + "-" + std::to_string(texture),
                                    gl_shaders::LitDefines(f));
            }
    return builds;
}

class ShaderDialects : public ::testing::TestWithParam<gl_shaders::Dialect> {};

TEST_P(ShaderDialects, EveryProgramCompiles) {
    if (std::system("command -v glslangValidator >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "glslangValidator is not installed (Debian: glslang-tools)";
    const auto dialect = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("cr-shaders-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // An empty program list would otherwise leave nothing to compile.
    ASSERT_FALSE(gl_shaders::All().empty());
    std::vector<fs::path> files;
    for (const auto& p : gl_shaders::All()) {
        std::vector<std::pair<std::string, std::string>> builds{{p.name, ""}};
        if (std::string(p.name) == "lit") builds = LitBuilds();
        for (const auto& [name, defines] : builds)
            for (bool fragment : {false, true}) {
                files.push_back(dir / (name + (fragment ? ".frag" : ".vert")));
                // The extension tells the validator which stage it is reading. The temporary
                // stream closes at the end of the statement, so the text is on disk before
                // Validate runs.
                std::ofstream(files.back()) << gl_shaders::WithVersionHeader(defines + (fragment ? p.fragment : p.vertex), dialect, fragment);
            }
    }
    const Outcome o = Validate(files);
    EXPECT_EQ(o.status, 0) << o.output;
    fs::remove_all(dir);
}

TEST(ShaderDialects, ValidatorRejectsADesktopOnlyShaderAsEs) {
    if (std::system("command -v glslangValidator >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "glslangValidator is not installed (Debian: glslang-tools)";
    // The check above is only worth something if the ES run really is stricter: a fragment shader
    // without a float precision, legal on desktop, must fail as ES.
    const fs::path file = fs::temp_directory_path() / ("cr-es-check-" + std::to_string(getpid()) + ".frag");
    // ES has no default float precision in fragment shaders, so declaring the output c is already
    // an error there.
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
