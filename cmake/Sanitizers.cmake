# SPDX-License-Identifier: GPL-3.0-or-later
if(QV_SANITIZE)
  set(_qv_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_qv_san})
  add_link_options(${_qv_san})
endif()
