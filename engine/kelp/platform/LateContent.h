#pragma once
// Content that may arrive after start-up. The browser downloads what the
// title does not need (the sounds, the battle's own art) only once the title
// shows, so a phone reaches the title sooner; the desktop has everything from
// the start. One implementation per target, like FrameLoop.h.
namespace kelp::platform {

/// Whether the content fetched after start-up is in place (the desktop: always).
bool lateContentReady();

/// Asks for that content; later calls do nothing. The browser fetches it in
/// the background and lateContentReady() turns true once it is unpacked.
void requestLateContent();

} // namespace kelp::platform
