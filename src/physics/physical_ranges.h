// The ranges the physical values of a scene are held to at load. Inside them Bullet's numbers stay
// finite (a mass of 1e-38 kg or 3e38 kg gave poses that were not numbers within seconds); every
// real car, wheel and building lies far inside.
#pragma once

namespace physics {

inline constexpr double kMinMass = 0.01;        // kg (the shipped cars: 400 to 1200)
inline constexpr double kMaxMass = 1.0e6;       // kg
inline constexpr double kMinWheelRadius = 0.01; // m (the shipped wheels: 0.33 to 0.35)
inline constexpr double kMaxWheelRadius = 10.0; // m
inline constexpr double kMaxColliderSize =
    1.0e4; // m, a box's side, a sphere's or capsule's radius or height (the largest: 600)

} // namespace physics
