#pragma once
// The tail a distribution routine returns: Lower is P(X <= x), Upper is P(X > x). Each tail is computed directly,
// never as 1 minus the other, so that a tail far below 1 keeps its relative precision.

namespace numbra {

enum class TTail { Lower, Upper };

}  // namespace numbra
