package com.vel.brin.tarpo;

import java.nio.charset.StandardCharsets;

/**
 * A stand-in for the Android host class, for the host bridge tests. It has
 * some of the host's methods (one of them failing, one with the wrong
 * signature) and lacks the others (failLevel, ShowMoreGame, exit), and it
 * records what the game sent so the test can read it back.
 */
public final class Util {
    private static String lastEvent = null;
    private static int eventCount = 0;
    private static int lastStartLevel = -1;
    private static int moreGame = 2;
    private static int loginCalls = 0;

    private Util() {}

    // ---- the host's methods --------------------------------------------

    /** A version with a character beyond U+FFFF (a fish, U+1F41F). */
    public static String GetVersionName() {
        return "2.0-\uD83D\uDC1F";
    }

    public static void onEvent(String name) {
        lastEvent = name;
        eventCount++;
    }

    public static void startLevel(int stage) {
        lastStartLevel = stage;
    }

    /** Wrong signature on purpose: the game looks for finishLevel(I)V. */
    public static void finishLevel(long stage) {
        lastStartLevel = -2;
    }

    public static int IsHaveMoreGame() {
        return moreGame;
    }

    public static int IsHaveNetWork() {
        return 0;
    }

    /** Fails, so the bridge has to clear the exception. */
    public static void login() {
        loginCalls++;
        throw new IllegalStateException("login unavailable in the test host");
    }

    // ---- read back by the test -----------------------------------------

    public static byte[] lastEventUtf8() {
        return lastEvent == null ? null : lastEvent.getBytes(StandardCharsets.UTF_8);
    }

    public static int lastEventCodePoints() {
        return lastEvent == null ? -1 : lastEvent.codePointCount(0, lastEvent.length());
    }

    public static int eventCount() {
        return eventCount;
    }

    public static int lastStartLevel() {
        return lastStartLevel;
    }

    public static int loginCalls() {
        return loginCalls;
    }

    public static void setMoreGame(int value) {
        moreGame = value;
    }

    public static void reset() {
        lastEvent = null;
        eventCount = 0;
        lastStartLevel = -1;
        moreGame = 2;
        loginCalls = 0;
    }
}
