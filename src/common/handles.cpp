#include "common/handles.h"

#include "platform/audio.h"

int charaHandles[kCharaCells];
int charaHandlesRev[kCharaCells];
int bigHandles[kBigCells];
int smallHandles[kSmallCells];
int menuHandles[kMenuCells];
int enemyHandles[kEnemyCells];
int panelHandles[kPanelCells];

int seJanp, seTomar, seAito, seTdamage, seMawa, seThunder, seKansei, seDo, seSo;

namespace {

constexpr int kEffectVolume = 200;

}  // namespace

void PlaySe(int handle) {
    ChangeVolumeSoundMem(kEffectVolume, handle);
    PlaySoundMem(handle, DX_PLAYTYPE_BACK, 1);
}
