// The numbers of the high-score screen, drawn over its picture while it is open.
#pragma once

#include "records/assisted_records.h"
#include "world/obj.h"

// Beside each record, the best of the runs played with an assist, marked, when there is one.
class C_hiscore : public C_chara {
  public:
    C_hiscore();
    void update() override;
    void draw() override;

  private:
    void drawAssisted() const;

    AssistedRecords assisted_;
};
