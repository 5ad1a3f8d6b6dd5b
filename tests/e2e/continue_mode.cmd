Define-Continue-Mode on
Define-Continue-Mode
maybe
Define-Continue-Mode off
Exit
