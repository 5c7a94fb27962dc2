"""What the end-to-end tests, the screenshot script and the benchmark share: a private virtual display
(display), a local page server (pages) and readers of /proc (procs). Standard library only, so everything runs
under /usr/bin/python3."""
