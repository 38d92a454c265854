#pragma once
// Range checks for numbers read back from the save. A damaged or hand-edited
// value outside what the game can hold is logged once, replaced and (for the
// plain keys) written back, so the next start reads a sane value silently.

namespace storedrange {

/// Highest cannon or skill level accepted from the save: far past any honest
/// progress, low enough that level + 100 and the price loops stay defined.
constexpr int kMaxLevel = 100000;
/// Highest god level accepted for an id without a god; a god's own level
/// is bounded by its maximum (GodInfo::maxLevel).
constexpr int kMaxGodLevel = 1000;
/// Most crystals accepted: one every tenth stage and the gifts stay far below.
constexpr int kMaxCrystals = 1000000000;
/// Highest count of free coin-fish gifts taken accepted (only 0, 1 and more
/// than 1 mean something; the count only grows by one).
constexpr int kMaxCoinFishGifts = 1000;
/// A stored start time (seconds since the epoch) more than this far ahead of
/// the clock was written by no honest clock, as with the battle's "Time".
constexpr int kStartTimeAheadLimit = 86400;
/// Highest coin base accepted (1000^10000 coins); no honest wallet gets near.
constexpr int kMaxCoinBase = 10000;
/// Highest stage accepted. A fish of stage 100000 pays about 1000^6530 coins,
/// still inside kMaxCoinBase, so everything the stage pays can be stored; the
/// stage formulas take at most 2500 rounds there (a damaged 10^12 took tens of
/// millions per fish and hung the game).
constexpr int kMaxStage = 100000;

/// The int under `key` (`def` when absent). A value outside [lo, hi] is
/// logged as "<holder>: stored "<key>" is <v>, out of range; using <bound>",
/// clamped to the nearer bound and written back. A value that is not a whole
/// number is logged too: a fraction is truncated ("not a whole number"),
/// text keeps the whole number it starts with ("12abc" gives 12) and gives
/// `def` when it starts with none ("not a number"); the value used, kept in
/// [lo, hi], is written back. A number past an int is out of range like any
/// other (with [INT_MIN, INT_MAX] it is saturated and left to the caller).
int loadInt(const char* holder, const char* key, int def, int lo, int hi);

/// The on/off switch under `key` (`def` when absent). Only what a switch was
/// ever stored as reads as one: 1 or 0 (also "true", "false", 1.0, 0.0).
/// Anything else is logged as "<holder>: stored "<key>" is "<v>", not on or
/// off; using <on|off>", and the default is written back.
bool loadSwitch(const char* holder, const char* key, bool def);

/// Clamps `level` (named `what` in the log line) into [lo, hi]; true when it
/// had to, after logging the old and the new value.
bool clampLevel(const char* holder, const char* what, int& level, int lo, int hi);

} // namespace storedrange
