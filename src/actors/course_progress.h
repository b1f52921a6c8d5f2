// What a course shows at a glance besides its clock: a small bar along the top edge with the
// flag at its end and the cat and the rival where they are on the way to it, and the course's
// best time beside the clock. Drawing only.
#pragma once

void DrawCourseProgress();
// The best time, "BEST 1:23.456" (dashes while there is none), its left edge at x.
void DrawBestTime(int x, int y);
