exi
n
exi
Y
