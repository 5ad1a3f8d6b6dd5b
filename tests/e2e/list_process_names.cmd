List-Process Producer
List-Process Prod
List-Process Nobody
List-Process ?
Io
List-Process Io
List-Process null
List-Process -
Exit
