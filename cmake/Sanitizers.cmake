if(INK_SANITIZE AND INK_TSAN)
  message(FATAL_ERROR "INK_SANITIZE and INK_TSAN cannot be combined")
endif()
if(INK_SANITIZE)
  # float-cast-overflow is not part of GCC's "undefined" group: a floating
  # value converted to an integer type outside its range is undefined
  # behaviour, and outside data makes it happen.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(INK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
