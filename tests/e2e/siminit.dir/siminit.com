-- keyboard polling off before the first prompt --
@
