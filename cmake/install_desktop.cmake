# Run by `cmake --install`: writes the desktop entry with an Exec that names
# the installed program by its absolute path, as the install's prefix makes
# it. A launcher then finds the game whatever the session's PATH holds; with
# PREFIX=~/.local that matters, since ~/.local/bin joins the PATH only at the
# next login, and only if it existed then.
# Expects SOURCE (the entry), WORK (a scratch folder), BINDIR and DATADIR
# (GNUInstallDirs' relative folders); CMAKE_INSTALL_PREFIX is the prefix the
# install was given.
if(IS_ABSOLUTE "${BINDIR}")
  set(exe "${BINDIR}/lun-tavo")
else()
  set(exe "${CMAKE_INSTALL_PREFIX}/${BINDIR}/lun-tavo")
endif()
# A desktop entry's Exec quotes an argument holding a space or a reserved
# character, escapes " ` $ \ inside the quotes, writes each backslash twice
# again as a string value does, and doubles a % that is not a field code.
set(arg "${exe}")
string(REPLACE "%" "%%" arg "${arg}")
if(arg MATCHES "[^A-Za-z0-9_./+@,:%-]")
  string(REPLACE "\\" "\\\\" arg "${arg}")
  string(REPLACE "\"" "\\\"" arg "${arg}")
  string(REPLACE "`" "\\`" arg "${arg}")
  string(REPLACE "$" "\\$" arg "${arg}")
  string(REPLACE "\\" "\\\\" arg "${arg}")
  set(arg "\"${arg}\"")
endif()
file(READ "${SOURCE}" entry)
string(REGEX MATCH "\nExec=lun-tavo[^\n]*" line "${entry}")
if(NOT line)
  message(FATAL_ERROR "${SOURCE} has no line Exec=lun-tavo")
endif()
string(REPLACE "\nExec=lun-tavo" "\nExec=${arg}" exec_line "${line}")
string(REPLACE "${line}" "${exec_line}" entry "${entry}")
get_filename_component(name "${SOURCE}" NAME)
file(WRITE "${WORK}/${name}" "${entry}")
file(INSTALL "${WORK}/${name}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${DATADIR}/applications")
