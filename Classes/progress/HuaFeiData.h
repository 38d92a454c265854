#pragma once
// The stage on which the phone-credit fish last appeared ("huafeiLastStageId").
class HuaFeiData {
public:
    static HuaFeiData* getInstance();
    static void destroy();

    /// Read once (default 0), then cached.
    int getLastStageId();
    /// Cached and written at once.
    void setLastStageId(int id);

private:
    HuaFeiData() = default;
    int lastStageId = -1; ///< -1 = not read yet
};
