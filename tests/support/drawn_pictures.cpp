#include "support/drawn_pictures.h"

#include "platform/draw_record.h"
#include "shell/assets.h"

namespace {

// The sheet a recorded call drew from, found by its file and mirroring.
const SheetFile* SheetOf(const DrawCall& call) {
    const std::vector<DrawnSheet> loaded = DrawnSheets();
    if (call.sheet < 0 || call.sheet >= static_cast<int>(loaded.size())) return nullptr;
    const DrawnSheet& drawn = loaded[static_cast<std::size_t>(call.sheet)];
    for (const SheetFile& sheet : SheetFiles()) {
        if (drawn.file == sheet.path && drawn.mirrored == sheet.mirrored) return &sheet;
    }
    return nullptr;
}

DrawnPicture Picture(const DrawCall& call) {
    const SheetFile* sheet = SheetOf(call);
    DrawnPicture picture;
    picture.x = call.x + call.w / 2;
    picture.y = call.y + call.h / 2;
    picture.alpha = call.alpha;
    if (!sheet) return picture;
    const int cell =
        call.sourceY / sheet->cellHeight * sheet->across + call.sourceX / sheet->cellWidth;
    picture.cell = std::string(sheet->shortName) + ":" + std::to_string(cell);
    return picture;
}

}  // namespace

std::vector<DrawnPicture> PicturesDrawnBy(const std::function<void()>& draw) {
    std::vector<DrawCall> calls;
    RecordDraws(&calls);
    draw();
    RecordDraws(nullptr);
    std::vector<DrawnPicture> pictures;
    for (const DrawCall& call : calls) {
        if (call.kind == DrawCall::Kind::Picture) pictures.push_back(Picture(call));
    }
    return pictures;
}
