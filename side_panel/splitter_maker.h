// The frame scene's splitter is the side panel's splitter bar: start-up installs this maker
// once (InstallSceneSplitter), and the scene's splitter is a CSplitterBar.
#pragma once

void InstallSceneSplitter();
