#pragma once
// The localized string store and the small text and time helpers every screen
// shares. Main thread only.
//
// String file "lang/res_lang%d.txt": 313 little-endian uint16 start offsets
// (text i begins at byte 626 + offset i), then the zero-terminated UTF-8 texts.
// Offsets are checked against the file when it is read: a text that starts
// outside the file or has no terminator inside it reads as null, so a damaged
// file can never make the game read past its buffer.
//
// Texts are formats with placeholders: fill them with formatText (below),
// never by handing a text to printf.
#include "core/TextFormat.h"

#include <string>

/// Number of texts in a string file (ids 0 to 312).
constexpr int kStringCount = 313;
/// Bytes of the offset table at the start of the file.
constexpr int kStringTableBytes = 2 * kStringCount;

/// The UTF-8 text `id` of the current language, valid until ReleaseString();
/// never null: empty for an id outside 0..312, a damaged entry, or a missing,
/// empty or garbage file (logged once, and read again only after
/// ReleaseString()).
const char* LoadString(int id);
/// Reads "lang/res_lang<language>.txt" through LoadResourceFromFile.
bool Xal_LoadResource(unsigned language);
/// Reads a whole string file into the slot of `language`; false when the file
/// is missing, empty or shorter than its offset table (logged).
bool LoadResourceFromFile(const char* path, unsigned language);
/// Frees every loaded text; the next LoadString reads the file again. The
/// battle layer's destructor calls it when the game ends.
void ReleaseString();

/// Whole seconds since the Unix epoch, from kelp::Clock (tests move it).
int getcurrTime();
/// tenths: t with one decimal and two digits before the point (" 7.5",
/// "12.3"); otherwise "%02d:%02d" of whole minutes and
/// seconds (3600 -> "60:00"). A negative or non-finite duration shows as zero.
std::string GetTimeStrByTime(float t, bool tenths);
/// How long the player was away, as the offline award tells it: "away 45 s",
/// "away 12 min", "away 1 h 2 min", "away 3 h" (whole units, rounded down).
std::string formatAwayTime(int seconds);
/// Byte length of the UTF-8 character at p: 0 for null, 1 for a zero byte
/// (logged) and for a stray continuation byte (0x80..0xBF), else 1..4 by the lead byte.
int GetUtf8WordLength(const char* p);
/// Display width in half-width units: one-byte characters count 1, longer ones 2.
int GetUtf8Length(const char* text);
/// The name (which == 1) or the description (otherwise) of god `god`.
const char* getGodDesc(int god, int which);
