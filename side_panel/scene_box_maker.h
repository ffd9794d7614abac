// The frame scene's message boxes are the side panel's system message boxes: start-up installs
// this maker once (InstallSceneBoxes), and every box the scene shows is a CSysMsgBox.
#pragma once

void InstallSceneBoxes();
