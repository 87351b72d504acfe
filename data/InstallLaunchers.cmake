# Runs at install time: writes the launcher entry and the session-bus service with the installed executable's
# full path, so that a prefix whose bin folder is not on PATH (`--prefix ~/.local`) still has a launcher that
# the desktop accepts and starts. Set by the caller: SPACEWREN_BINDIR, SPACEWREN_DATADIR, SPACEWREN_DATA_SOURCE
# (this folder) and SPACEWREN_DATA_BUILD (where the files are written before they are installed).

set(bindir "${SPACEWREN_BINDIR}")
if(NOT IS_ABSOLUTE "${bindir}")
  set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
endif()
set(datadir "${SPACEWREN_DATADIR}")
if(NOT IS_ABSOLUTE "${datadir}")
  set(datadir "${CMAKE_INSTALL_PREFIX}/${datadir}")
endif()
set(program "${bindir}/spacewren")

# Both Exec keys read a quoted argument alike: within double quotes, a backslash escapes " ` $ and itself.
if(program MATCHES "[^A-Za-z0-9/._+-]")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" quoted "${program}")
  set(quoted "\"${quoted}\"")
else()
  set(quoted "${program}")
endif()
# A desktop entry's string value escapes its backslashes once more, and its Exec key doubles a percent sign.
string(REPLACE "\\" "\\\\" entryExec "${quoted}")
string(REPLACE "%" "%%" entryExec "${entryExec}")

# One staging folder per destination, so that installs into several prefixes at once do not mix.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staged "${SPACEWREN_DATA_BUILD}/installed-${destination}")
file(MAKE_DIRECTORY "${staged}")
file(READ "${SPACEWREN_DATA_SOURCE}/app.spacewren.Spacewren.desktop" entry)
string(REPLACE "\nExec=spacewren\n" "\nExec=${entryExec}\n" entry "${entry}")
file(WRITE "${staged}/app.spacewren.Spacewren.desktop" "${entry}")
file(WRITE "${staged}/app.spacewren.Spacewren.service"
  "[D-BUS Service]\nName=app.spacewren.Spacewren\nExec=${quoted}\n")

file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${staged}/app.spacewren.Spacewren.desktop")
file(INSTALL DESTINATION "${datadir}/dbus-1/services" TYPE FILE FILES "${staged}/app.spacewren.Spacewren.service")
