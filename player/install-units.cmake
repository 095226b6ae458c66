# Run by cmake --install (and cpack): writes the D-Bus service file and the systemd user unit
# with the path of the installed player, which is known only now (cpack installs into /usr,
# a user may install into ~/.local). The unit goes where systemd's user manager looks for it
# under that prefix: lib/systemd/user under /usr and /usr/local, share/systemd/user elsewhere
# (~/.local/share/systemd/user).
set(LW_PLAYER_BINDIR "${CMAKE_INSTALL_PREFIX}/${LW_BINDIR}")
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
  set(unitdir "lib/systemd/user")
else()
  set(unitdir "${LW_DATADIR}/systemd/user")
endif()
foreach(pair "org.lumaweave.Player1.service.in;${LW_DATADIR}/dbus-1/services/org.lumaweave.Player1.service"
             "lumaweave-player.service.in;${unitdir}/lumaweave-player.service")
  list(GET pair 0 template)
  list(GET pair 1 target)
  message(STATUS "Installing: ${root}/${target}")
  configure_file("${LW_PLAYER_SOURCE}/${template}" "${root}/${target}" @ONLY)
endforeach()
