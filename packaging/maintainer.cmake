# Who maintains a package made here: the person who makes it, named as
# Debian's own tools take it, from DEBFULLNAME and DEBEMAIL when the package
# is made, else from QEL_PACKAGE_MAINTAINER given when the build was
# configured. Sets QEL_MAINTAINER ("Name <address>"), or leaves it empty and
# says in QEL_MAINTAINER_MISSING what to set.
#
# Read by cpack (through the project's CPack settings) and by the install
# step that writes the Debian changelog, so both name the same person.

set(QEL_MAINTAINER "")
if(NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if("$ENV{DEBEMAIL}" MATCHES "<")
    set(QEL_MAINTAINER "$ENV{DEBEMAIL}")
  elseif(NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(QEL_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  endif()
endif()
if(QEL_MAINTAINER STREQUAL "" AND NOT "${QEL_PACKAGE_MAINTAINER}" STREQUAL "")
  set(QEL_MAINTAINER "${QEL_PACKAGE_MAINTAINER}")
endif()
# "Name <user@host.domain>": the address must have a domain, since the
# package's bug reports and its changelog go there.
set(QEL_MAINTAINER_MISSING "")
if(NOT QEL_MAINTAINER MATCHES "^[^<>]*[^<> ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  # One text: set() with two would join them with ";".
  string(CONCAT QEL_MAINTAINER_MISSING
         "Who maintains this package? Set DEBFULLNAME and DEBEMAIL (or configure with "
         "-DQEL_PACKAGE_MAINTAINER=\"Your Name <you@example.org>\"); got \"${QEL_MAINTAINER}\"")
  set(QEL_MAINTAINER "")
endif()
