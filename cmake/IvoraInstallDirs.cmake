# Folders of the installed program (GNUInstallDirs): executables in bin, the
# private libraries in <libdir>/ivora and the data in <datadir>/ivora, both
# under the relative names they have in the staging folder.
include(GNUInstallDirs)
set(IVORA_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBDIR}/ivora")
set(IVORA_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/ivora")

# The program finds its files from its own folder, so it knows these two
# relative to the folder of the executables.
foreach(kind LIBDIR DATADIR)
  file(RELATIVE_PATH IVORA_BIN_TO_${kind} "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${IVORA_INSTALL_${kind}}")
endforeach()
