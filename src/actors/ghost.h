// The ghost of a course's best run: a see-through, pale-blue cat that runs the kept replay's
// track beside the player, placed by how far ahead or behind its run was at the same moment of
// the run's clock (as the rival is placed by its gap), at the height and in the picture the
// player had then. Drawing only: it is no object, so nothing of the run sees it; it is drawn
// behind the things, the rival and the player, so it never hides any of them.
#pragma once

// At every stage start: a course's run with the ghost setting on (and no replay being watched)
// takes the track of the course's best replay, when there is one it can read; any other stage
// has no ghost. A replay it cannot read is said on the log once.
void StartGhost();
