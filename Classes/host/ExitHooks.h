#pragma once
// Work that must happen when the game may be killed: going to the background
// (a phone may end a background app without notice) and the end of the
// process. The battle layer registers its coin save here when it is built and
// removes it when it goes; the application runs the list at both moments.
// Plain functions, called in registration order. Main thread only.
#include <cstddef>

class ExitHooks {
public:
    using Hook = void (*)();

    /// Appends `hook` (a hook already listed is not added twice).
    static void add(Hook hook);
    /// Removes `hook`; nothing when it is not listed.
    static void remove(Hook hook);
    /// Calls every hook in order. A hook may remove itself meanwhile.
    static void runAll();
    static void clear();
    static size_t count();
};
