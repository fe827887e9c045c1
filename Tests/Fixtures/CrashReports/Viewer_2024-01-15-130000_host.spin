Date/Time:        2024-01-15 13:00:00.00 +0000
Command:          Viewer [777]
Path:             /Applications/Viewer.app/Contents/MacOS/Viewer
Identifier:       com.example.viewer
Version:          1.1 (11)
Duration:         8.50s
Steps:            85
