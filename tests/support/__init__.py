"""What the end-to-end tests, the screenshot script and the benchmark share: a private virtual display
(display), a local page server (pages), readers of /proc (procs) and of the accessibility tree (a11y, a script
run apart). Standard library only, but for a11y's AT-SPI bindings, so everything runs under /usr/bin/python3."""
