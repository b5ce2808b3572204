// Shader parameters keep the kind they were given: a bool stays a bool and an int an int (so two
// materials set with `true` and with ShaderParam(true) are equal and share a draw call), a double is
// stored as the float the shader reads, and scalars of other kinds are refused at compile time.
#include "engine/core/shader_material.hpp"

#include <gtest/gtest.h>

#include <cstddef>

using namespace vordane;

namespace {

template <typename T> constexpr bool accepts = requires(ShaderMaterial& m, T v) {
    m.set_shader_parameter("p", v);
};

static_assert(accepts<bool> && accepts<int> && accepts<float> && accepts<double>);
static_assert(accepts<Vector2> && accepts<Color> && accepts<TextureHandle> && accepts<ShaderParam>);
static_assert(!accepts<unsigned> && !accepts<long> && !accepts<std::size_t> && !accepts<char>);
static_assert(!accepts<const char*>, "a string literal must not turn into a bool");

} // namespace

TEST(ShaderMaterial, ScalarsKeepTheirKind) {
    ShaderMaterial m;
    m.set_shader_parameter("use_texture", true);
    m.set_shader_parameter("count", 3);
    m.set_shader_parameter("eps", 0.25f);
    m.set_shader_parameter("ambient", 0.5);
    m.set_shader_parameter("offset", Vector2{1.0f, 2.0f});

    const ShaderParam* use_texture = m.get_shader_parameter("use_texture");
    ASSERT_NE(use_texture, nullptr);
    ASSERT_TRUE(std::holds_alternative<bool>(*use_texture));
    EXPECT_TRUE(std::get<bool>(*use_texture));
    ASSERT_TRUE(std::holds_alternative<int>(*m.get_shader_parameter("count")));
    EXPECT_EQ(std::get<int>(*m.get_shader_parameter("count")), 3);
    ASSERT_TRUE(std::holds_alternative<float>(*m.get_shader_parameter("eps")));
    EXPECT_EQ(std::get<float>(*m.get_shader_parameter("eps")), 0.25f);
    ASSERT_TRUE(std::holds_alternative<float>(*m.get_shader_parameter("ambient")));
    EXPECT_EQ(std::get<float>(*m.get_shader_parameter("ambient")), 0.5f);
    ASSERT_TRUE(std::holds_alternative<Vector2>(*m.get_shader_parameter("offset")));
    EXPECT_EQ(m.get_shader_parameter("missing"), nullptr);
}

TEST(ShaderMaterial, PlainAndWrappedValuesAreEqualParameters) {
    ShaderMaterial plain, wrapped;
    plain.set_shader_parameter("use_texture", true);
    plain.set_shader_parameter("count", 2);
    wrapped.set_shader_parameter("use_texture", ShaderParam(true));
    wrapped.set_shader_parameter("count", ShaderParam(2));
    EXPECT_EQ(plain.get_parameters(), wrapped.get_parameters());
}
