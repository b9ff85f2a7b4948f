#pragma once
// A SQLite file-system layer for tests, stacked on the system's one, that breaks storage on demand.
//
// Power cuts: the database, -wal and -journal files are held in memory; only xSync writes them through
// to the real files. When the power goes, at the n-th write, truncate or sync, that operation and
// every later one fails and nothing more reaches the disk, so the real files hold exactly what was
// synced: what a disk keeps after losing power. Other files (temporary ones, -shm) pass straight
// through; -shm is rebuilt by SQLite on the next open anyway.
//
// Failures: writes or reads of those files can be made to fail with a chosen SQLite error code.
//
// Single-threaded, one connection at a time.

class StoreFaultVfs {
public:
    static constexpr const char* kName = "cr_store_fault";

    // Registers the layer on first use (not as the default).
    static StoreFaultVfs& Get();

    // Back to no faults and a zero operation count.
    void Reset();
    // The power goes at the n-th write, truncate or sync (1-based); 0 = never.
    void CutPowerAt(int n) { cutAt_ = n; }
    bool powerCut() const { return dead_; }
    // Writes, truncates and syncs of the buffered files so far.
    int operations() const { return operations_; }
    // 0 turns the fault off.
    void FailWritesWith(int rc) { failWrites_ = rc; }
    void FailReadsWith(int rc) { failReads_ = rc; }

    // For the layer's callbacks.
    bool CountOperation();  // false once the power is gone
    int failWrites() const { return failWrites_; }
    int failReads() const { return failReads_; }

private:
    StoreFaultVfs() = default;
    int cutAt_ = 0;
    int operations_ = 0;
    bool dead_ = false;
    int failWrites_ = 0;
    int failReads_ = 0;
};
