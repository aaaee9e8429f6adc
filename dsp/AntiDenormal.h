#pragma once
// The offsets recursions add so that their state never decays into denormal numbers, which stall the
// processor after a long silence. Each is far below anything audible. The signal paths use the
// plain one; filters whose own arithmetic is finer use the fine one. Which one a path adds is part of
// its arithmetic (the outputs are pinned bit for bit), so a path never swaps one for the other.

namespace DSP
{
inline constexpr float kAntiDenormal = 1e-19f;
inline constexpr double kAntiDenormalD = 1e-19;
inline constexpr float kAntiDenormalFine = 1e-24f;
inline constexpr double kAntiDenormalFineD = 1e-24;
} // namespace DSP
