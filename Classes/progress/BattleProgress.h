#pragma once
// The values the battle keeps in the save itself: one-shot tutorial flags, the
// treasure-chest gift sequence, the time stamp of the offline award and the
// flag of the hint after it. Each call reads or writes the store at once
// (nothing is cached), so the battle sees what another screen wrote a moment
// earlier. Keys and formats: docs/save-data.md. Main thread only.
class BattleProgress {
public:
    /// The tutorial flag "guide%d" (`id` filled in); unset reads false.
    static bool isGuideFlagSet(int id);
    static void setGuideFlag(int id);
    /// The one-shot hint flag "guideId%d" (`id` filled in); unset reads false.
    static bool isGuideIdFlagSet(int id);
    static void setGuideIdFlag(int id);
    /// Unset again (the settings' hint replay).
    static void clearGuideIdFlag(int id);
    /// The "guideId%d" flag of the treasure-chest hint.
    static constexpr int kTreasureHintFlag = 100;

    /// "stepId": which gift the next treasure chest brings (1, 2, 3, then
    /// the random ones from 4 on); 1 while never written.
    static int getTreasureStep();
    static void setTreasureStep(int step);

    /// "Time": the last time stamp (seconds since the epoch); 0 while none
    /// and, with one log line, for a stored value that is no time at all.
    static int getTimeStamp();
    static void setTimeStamp(int seconds);

    /// "offlineGuideAward": the hint after the first offline award was shown.
    static bool isOfflineGuideShown();
    static void setOfflineGuideShown();
    static void clearOfflineGuideShown();
};
